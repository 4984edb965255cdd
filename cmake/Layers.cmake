# Each layer folder is one library that sees its own headers and those of
# the layers it links, and nothing else. Headers are reached through a
# per-layer include root holding a single link, <root>/<layer> -> the layer's
# folder, so `#include "efx/Effect.h"` from a layer that does not link efx
# fails to compile: the build refuses an upward include.
#
#   zorvo_layer(<layer> [PUBLIC libs...] [PRIVATE libs...])
#
# A layer without sources yet is an interface library with the same rules.
function(zorvo_layer layer)
  cmake_parse_arguments(LAYER "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)

  set(include_root ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${layer} SYMBOLIC)

  set(target zorvo_${layer})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${include_root})
    target_link_libraries(${target} PUBLIC ${LAYER_PUBLIC} PRIVATE ${LAYER_PRIVATE})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_root})
    target_link_libraries(${target} INTERFACE ${LAYER_PUBLIC} ${LAYER_PRIVATE})
  endif()
endfunction()
