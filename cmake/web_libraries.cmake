# The header-only libraries for the emscripten build. Its sysroot has a libc of its own, so the
# Debian headers are reached through one folder of links per library, never through /usr/include
# itself (whose glibc headers would then shadow the sysroot's). The targets carry the names the
# native build's find_package gives them, so the rest of the build has one code path.
set(VS_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web_include)

# `target`: the imported name; `headers`: the folder under /usr/include; `package`: where it
# comes from; `inside`: whether the code includes the folder's files by bare name (stb).
function(vs_web_headers target headers package inside)
  if(NOT IS_DIRECTORY /usr/include/${headers})
    message(FATAL_ERROR "/usr/include/${headers} is missing: install ${package}")
  endif()
  set(root ${VS_WEB_INCLUDE}/${headers})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${headers})
    file(CREATE_LINK /usr/include/${headers} ${root}/${headers} SYMBOLIC)
  endif()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  if(inside)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${root}/${headers})
  else()
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${root})
  endif()
endfunction()

vs_web_headers(nlohmann_json::nlohmann_json nlohmann nlohmann-json3-dev OFF)
vs_web_headers(Boost::headers boost libboost-dev OFF)
vs_web_headers(glm::glm glm libglm-dev OFF)
vs_web_headers(stb::stb stb libstb-dev ON)
# No threads in the browser (pages are not cross-origin isolated): the target is empty.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
