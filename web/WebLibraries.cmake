# The browser build's libraries, static, from the prefix that web/build-deps filled
# (PLIMZO_WEB_PREFIX). They take the names the desktop build's packages give their targets, so
# that the rest of the tree links them the same way. There is no libcurl, fontconfig or
# libcrypto in the page: the engine uses the browser's fetch, the fonts shipped with the page
# and its own digest there.
set(PLIMZO_WEB_PREFIX "" CACHE PATH "Prefix of the browser builds of the libraries (web/build-deps)")
if(NOT PLIMZO_WEB_PREFIX OR NOT EXISTS ${PLIMZO_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "PLIMZO_WEB_PREFIX must name the folder web/build-deps printed")
endif()
set(web_lib ${PLIMZO_WEB_PREFIX}/lib)

function(plimzo_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGV1}"
                                           INTERFACE_LINK_LIBRARIES "${ARGV2}")
endfunction()

plimzo_web_library(ZLIB::ZLIB "${PLIMZO_WEB_PREFIX}/include" "${web_lib}/libz.a")
plimzo_web_library(PkgConfig::SDL2 "${PLIMZO_WEB_PREFIX}/include/SDL2;${PLIMZO_WEB_PREFIX}/include"
  "${web_lib}/libSDL2_ttf.a;${web_lib}/libSDL2_mixer.a;${web_lib}/libSDL2_image.a;${web_lib}/libSDL2.a;${web_lib}/libfreetype.a;${web_lib}/libpng16.a;${web_lib}/libz.a")
plimzo_web_library(pugixml::pugixml "${PLIMZO_WEB_PREFIX}/include" "${web_lib}/libpugixml.a")
plimzo_web_library(nlohmann_json::nlohmann_json "${PLIMZO_WEB_PREFIX}/include" "")
# The page has one thread; the engine's threads fall back to the main one.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED GLOBAL)
add_library(CURL::libcurl INTERFACE IMPORTED GLOBAL)
add_library(OpenSSL::Crypto INTERFACE IMPORTED GLOBAL)

# C++ exceptions are how the engine's guards catch a failing callback: the page keeps them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Emscripten's JavaScript tools run under the machine's node with Debian's node modules.
set(PLIMZO_WEB_NODE_PATH /usr/share/nodejs CACHE PATH "Where Debian installs its node modules (acorn)")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${PLIMZO_WEB_NODE_PATH})
