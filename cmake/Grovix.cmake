# One static library per subsystem and instruction set.
#
# The simulation engine (sim/ with its air and gravity solvers, and elements/,
# which call each other) is one library together with base/, the utilities
# below it, and the few headless state files of other subsystems that the
# engine reads and writes; it needs no window, no SDL video and no Lua state.
# Each other folder is a library of its own; their cyclic calls are resolved
# by CMake repeating static libraries.

set(GROVIX_ENGINE_SERVICE_SOURCES
  render/render_state.cpp
  ui/ui_state.cpp
  save/save_state.cpp
  script/script_state.cpp
  script/script_element_hooks.cpp
)

# The bitmap font is drawn as text art in render/font.txt; the packer checks
# every glyph's width and row count and writes the stored font table.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(GROVIX_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/font_data.cpp)
add_custom_command(OUTPUT ${GROVIX_FONT_SOURCE}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/font_pack.py
    ${CMAKE_SOURCE_DIR}/render/font.txt ${GROVIX_FONT_SOURCE}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/font_pack.py ${CMAKE_SOURCE_DIR}/render/font.txt
  COMMENT "Packing the bitmap font")
# One producer for both instruction sets, so parallel builds never race on it.
add_custom_target(grovix_font DEPENDS ${GROVIX_FONT_SOURCE})

# The compiler options of instruction set `isa` in `out`.
function(grovix_isa_options out isa)
  if(isa STREQUAL "sse")
    set(${out} -msse -mno-sse2 -mfpmath=sse PARENT_SCOPE)
  elseif(isa STREQUAL "sse2")
    set(${out} -msse2 -mfpmath=sse PARENT_SCOPE)
  else()
    message(FATAL_ERROR "unknown instruction set ${isa}")
  endif()
endfunction()

function(grovix_isa_flags target isa)
  grovix_isa_options(options ${isa})
  target_compile_options(${target} PRIVATE ${options})
  target_compile_definitions(${target} PRIVATE GROVIX_ISA_${isa}=1)
endfunction()

function(grovix_glob out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(grovix_add_libraries isa)
  set(service)
  foreach(f ${GROVIX_ENGINE_SERVICE_SOURCES})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${f})
      list(APPEND service ${CMAKE_SOURCE_DIR}/${f})
    endif()
  endforeach()
  set(exclude ${service} ${CMAKE_SOURCE_DIR}/app/main.cpp)

  grovix_glob(engine base sim sim/air sim/gravity elements)
  add_library(grovix_engine_${isa} STATIC ${engine} ${service})
  target_link_libraries(grovix_engine_${isa} PUBLIC ${GROVIX_FFTWF_LIB} Threads::Threads m)
  grovix_isa_flags(grovix_engine_${isa} ${isa})
  # The simulation steps faster at -O2 than at -O3 on the 32-bit build: the
  # extra unrolling and vector code spill the few registers of its passes.
  target_compile_options(grovix_engine_${isa} PRIVATE $<$<CONFIG:Release>:-O2>)
  grovix_profile_engine(grovix_engine_${isa} ${isa} "${engine};${service}")

  grovix_glob(bson save/bson)
  if(bson)
    add_library(grovix_bson_${isa} STATIC ${bson})
  else()
    add_library(grovix_bson_${isa} INTERFACE)
  endif()
  if(bson)
    grovix_isa_flags(grovix_bson_${isa} ${isa})
  endif()

  set(front)
  foreach(sub render app save ui script online)
    if(sub STREQUAL "render")
      grovix_glob(src render render/hud)
    elseif(sub STREQUAL "script")
      grovix_glob(src script script/console)
    else()
      grovix_glob(src ${sub})
    endif()
    if(src)
      list(REMOVE_ITEM src ${exclude})
    endif()
    if(sub STREQUAL "render")
      list(APPEND src ${GROVIX_FONT_SOURCE})
    endif()
    if(NOT src)
      continue()
    endif()
    add_library(grovix_${sub}_${isa} STATIC ${src})
    if(sub STREQUAL "render")
      add_dependencies(grovix_${sub}_${isa} grovix_font)
    endif()
    target_include_directories(grovix_${sub}_${isa} PUBLIC ${GROVIX_SDL_INCLUDE} ${GROVIX_LUA_INCLUDE})
    target_link_libraries(grovix_${sub}_${isa} PUBLIC grovix_engine_${isa})
    grovix_isa_flags(grovix_${sub}_${isa} ${isa})
    list(APPEND front grovix_${sub}_${isa})
  endforeach()
  # Front-end subsystems call each other freely.
  foreach(lib ${front})
    set(others ${front})
    list(REMOVE_ITEM others ${lib})
    target_link_libraries(${lib} PUBLIC ${others} grovix_bson_${isa}
      ${GROVIX_SDL_LIB} ${GROVIX_X11_LIB} ${GROVIX_LUA_LIB} ${GROVIX_BZ2_LIB}
      ${GROVIX_CJSON_LIB} dl)
    # The cycles run several libraries deep (the HUD reaches the frame loop
    # through the side column, which reaches the renderer again; online
    # reaches the renderer through the dialogs).
    set_property(TARGET ${lib} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  endforeach()
  set_property(GLOBAL PROPERTY GROVIX_FRONT_${isa} ${front})
endfunction()

function(grovix_add_program isa)
  get_property(front GLOBAL PROPERTY GROVIX_FRONT_${isa})
  add_executable(grovix-${isa} ${CMAKE_SOURCE_DIR}/app/main.cpp)
  target_include_directories(grovix-${isa} PRIVATE ${GROVIX_SDL_INCLUDE} ${GROVIX_LUA_INCLUDE})
  target_link_libraries(grovix-${isa} PRIVATE ${front} grovix_engine_${isa})
  grovix_isa_flags(grovix-${isa} ${isa})
  grovix_profile_link(grovix-${isa} ${isa})
endfunction()
