# The origins and the development key this copy of the application is built with. They are written into
# the settings file installed beside the executable, never compiled into the code.
set(TOLM_PRODUCTION_API_ORIGIN "https://api.tolm.app" CACHE STRING "Production service origin")
set(TOLM_PRODUCTION_AUTH_ORIGIN "https://auth.tolm.app" CACHE STRING "Production hosted-auth origin")
set(TOLM_DEVELOPMENT_API_ORIGIN "https://api.dev.tolm.app" CACHE STRING "Development service origin")
set(TOLM_DEVELOPMENT_AUTH_ORIGIN "https://auth.dev.tolm.app" CACHE STRING "Development hosted-auth origin")
set(TOLM_WEBSITE_ORIGIN "https://tolm.app" CACHE STRING "Product web site origin")
# A development copy may name its own web site (scripts/run: the local stand-in, which serves the update feed),
# so that it reaches no production origin; the production copy and the connector releases keep the one above.
set(TOLM_DEVELOPMENT_WEBSITE_ORIGIN "" CACHE STRING "Web site origin of a development copy (empty: the product's)")
set(TOLM_SUPPORT_EMAIL "support@tolm.app" CACHE STRING "Address the account menu's Contact Support writes to")
set(TOLM_DEVELOPMENT_AUTH_KEY
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJ0b2xtLWRldiIsInJlZiI6InRvbG1kZXZsb2NhbCIsInJvbGUiOiJhbm9uIiwiaWF0IjoxNzAwMDAwMDAwLCJleHAiOjIwMDAwMDAwMDB9.Zm9yLWRldmVsb3BtZW50LW9ubHktbm90LWEtc2VjcmV0LWtleS0wMD"
    CACHE STRING "Development hosted-auth public key")
set(TOLM_ENVIRONMENT "development" CACHE STRING "Environment this build talks to: production or development")
set(TOLM_PRODUCTION_AUTH_KEY "" CACHE STRING "Production hosted-auth public key")
# The public half of the key the local stand-in signs its connector releases with (Ed25519 SPKI, standard
# Base64; scripts/run makes one per machine). Only a development copy carries it: a production copy's
# settings never name it, and a production copy never reads it.
set(TOLM_DEVELOPMENT_CONNECTOR_RELEASE_KEY "" CACHE STRING "Development connector release public key")
