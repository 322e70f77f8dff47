# The connector release channel this copy of the application trusts: the maker's release-signing public key
# (Ed25519 in SubjectPublicKeyInfo form, standard Base64) and the SHA-256 of its 44 bytes in lower-case
# hexadecimal. The release host and the production service are TOLM_WEBSITE_ORIGIN and
# TOLM_PRODUCTION_API_ORIGIN. With no key every release is refused.
set(TOLM_CONNECTOR_RELEASE_PUBLIC_KEY "" CACHE STRING "Connector release public key (Ed25519 SPKI, Base64)")
set(TOLM_CONNECTOR_RELEASE_KEY_FINGERPRINT "" CACHE STRING "SHA-256 of the connector release public key (hex)")

set(TOLM_RELEASE_SETTINGS_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/ConnectorReleaseSettings.h.in")

# tolm_add_connector_release_settings(<target>)
# Generates "TolmCore/ConnectorReleaseSettings.h" for the target alone.
function(tolm_add_connector_release_settings target)
    if(NOT TOLM_CONNECTOR_RELEASE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/=]*$")
        message(FATAL_ERROR "TOLM_CONNECTOR_RELEASE_PUBLIC_KEY must be standard Base64")
    endif()
    if(NOT TOLM_CONNECTOR_RELEASE_KEY_FINGERPRINT MATCHES "^[0-9a-f]*$")
        message(FATAL_ERROR "TOLM_CONNECTOR_RELEASE_KEY_FINGERPRINT must be lower-case hexadecimal")
    endif()
    foreach(origin IN ITEMS TOLM_WEBSITE_ORIGIN TOLM_PRODUCTION_API_ORIGIN)
        if(NOT ${origin} MATCHES "^https://[A-Za-z0-9.-]+$")
            message(FATAL_ERROR "${origin} must be an https origin without a port or path")
        endif()
    endforeach()
    if(TOLM_ENVIRONMENT STREQUAL "production" AND TOLM_CONNECTOR_RELEASE_PUBLIC_KEY STREQUAL "")
        message(WARNING "No connector release key is set: this build refuses every connector release")
    endif()
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/generated")
    configure_file("${TOLM_RELEASE_SETTINGS_TEMPLATE}" "${folder}/TolmCore/ConnectorReleaseSettings.h" @ONLY)
    target_include_directories(${target} PRIVATE "${folder}")
endfunction()
