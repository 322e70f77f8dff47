# The Cursor editor's fixed hosts for linking a Zudivuv automation by hand: the host of its deep links
# that open the editor with a prompt (cursor://<host>/prompt?text=...), and the host that serves
# automation webhooks (https://<host>/automations/webhook/<id>). Both belong to the editor; change them
# here when the editor's documentation names others.
set(TOLM_CURSOR_PROMPT_LINK_HOST "anysphere.cursor-deeplink" CACHE STRING "Cursor deep-link host for prompts")
set(TOLM_CURSOR_AUTOMATION_WEBHOOK_HOST "api.cursor.com" CACHE STRING "Cursor automation webhook host")

# tolm_add_automation_settings(<source>)
# Hands the two hosts to one source file of the calling folder as compile definitions.
function(tolm_add_automation_settings source)
    foreach(host IN ITEMS TOLM_CURSOR_PROMPT_LINK_HOST TOLM_CURSOR_AUTOMATION_WEBHOOK_HOST)
        if(NOT ${host} MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$")
            message(FATAL_ERROR "${host} must be a bare host name, without scheme, port or path")
        endif()
    endforeach()
    set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_DEFINITIONS
        TOLM_CURSOR_PROMPT_LINK_HOST="${TOLM_CURSOR_PROMPT_LINK_HOST}"
        TOLM_CURSOR_AUTOMATION_WEBHOOK_HOST="${TOLM_CURSOR_AUTOMATION_WEBHOOK_HOST}")
endfunction()
