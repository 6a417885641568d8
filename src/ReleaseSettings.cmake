# The settings a release is built with, e.g. cmake -DKESTRELUX_VERSION=1.4.2 -DKESTRELUX_BUILD=142 …
# Version, build and built-in update feed go into Info.json, which the install places at the top of the install
# folder (beside bin/) and the running program reads. The build tree holds it away from bin/.., so a program
# run from the build tree has no Info.json of its own: it calls itself "dev" and never updates itself.
# The public key that every update must be signed with is compiled into the program.
set(KESTRELUX_VERSION "${PROJECT_VERSION}" CACHE STRING "The version users see, in dotted numbers")
set(KESTRELUX_BUILD "0" CACHE STRING "The build number, an integer that grows with every release")
set(KESTRELUX_UPDATE_FEED_URL "" CACHE STRING "The address of the release feed the application checks")
set(KESTRELUX_UPDATE_PUBLIC_KEY "" CACHE STRING
    "The minisign public key (its base64 line) that signs every update; without one, no update installs")

if(NOT KESTRELUX_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/=]*$")
    message(FATAL_ERROR "KESTRELUX_UPDATE_PUBLIC_KEY must be the base64 line of a minisign public key")
endif()
foreach(kx_setting KESTRELUX_VERSION KESTRELUX_BUILD KESTRELUX_UPDATE_FEED_URL)
    if(${kx_setting} MATCHES "[\n\r\t]")
        message(FATAL_ERROR "${kx_setting} must be one line of text")
    endif()
endforeach()

# A text as a JSON string.
function(kx_json_string out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

kx_json_string(kx_info_version "${KESTRELUX_VERSION}")
kx_json_string(kx_info_build "${KESTRELUX_BUILD}")
kx_json_string(kx_info_feed "${KESTRELUX_UPDATE_FEED_URL}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/Info.json CONTENT [[{
    "version": @kx_info_version@,
    "build": @kx_info_build@,
    "feed": @kx_info_feed@,
    "identifier": "org.kestrelux.Kestrelux"
}
]] @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/services/update/UpdatePublicKey.h CONTENT [[#pragma once

// Written by the build from KESTRELUX_UPDATE_PUBLIC_KEY.
inline constexpr char updatePublicKey[] = "@KESTRELUX_UPDATE_PUBLIC_KEY@";
]] @ONLY)
target_include_directories(kestrelux_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
if(TARGET kestrelux)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Info.json DESTINATION .)
endif()
