# The portal origin: one constant for the relay's check and the script's HD.
set(PORTAL_ORIGIN "https://portal.harrowdel.de")

# Built-in data generated at build time: the served web files (studio page joined
# from studio/, images drawn by tools/web), the application icon, the desktop
# adaptation script.
set(WEB_OUT ${CMAKE_BINARY_DIR}/web-out)
set(GEN_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GEN_DIR})

file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/dist/* ${CMAKE_SOURCE_DIR}/studio/* ${CMAKE_SOURCE_DIR}/tools/web/*)

add_custom_command(
  OUTPUT ${GEN_DIR}/builtin_files.cpp ${GEN_DIR}/app_icon.cpp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_OUT}
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tools/web/build-web.mjs ${CMAKE_SOURCE_DIR} ${WEB_OUT}
  COMMAND embed files ${WEB_OUT}/web ${GEN_DIR}/builtin_files.cpp app::builtin_files
  COMMAND embed blob ${WEB_OUT}/icons/icon.png ${GEN_DIR}/app_icon.cpp app::icon_png
  DEPENDS embed ${WEB_SOURCES}
  COMMENT "Building the built-in web files"
  VERBATIM)

configure_file(${CMAKE_SOURCE_DIR}/desktop-script/desktop.js ${GEN_DIR}/desktop.js @ONLY)
add_custom_command(
  OUTPUT ${GEN_DIR}/desktop_script.cpp
  COMMAND embed blob ${GEN_DIR}/desktop.js ${GEN_DIR}/desktop_script.cpp app::desktop_script
  DEPENDS embed ${GEN_DIR}/desktop.js
  VERBATIM)

# Targets in other folders depend on this to get the generated sources made.
add_custom_target(builtin_data DEPENDS
  ${GEN_DIR}/builtin_files.cpp ${GEN_DIR}/app_icon.cpp ${GEN_DIR}/desktop_script.cpp)
