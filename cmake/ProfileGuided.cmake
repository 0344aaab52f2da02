# Profile-guided optimisation of the simulation engine in release builds.
#
# A second build tree under the release tree (profile-train/) builds the
# engine instrumented, with the training program tools/profile_train.cpp,
# and runs it; the release engine is then compiled with the profile it
# wrote. The compiler then knows the hot paths of the frame and lays out,
# inlines and unrolls for them: a full frame steps about 10% faster.
# Behaviour is the same with or without it, as no floating-point rule is
# relaxed. Code the training never reached stays optimised as usual
# (partial training).
#
# The engine is also compiled for link-time optimisation (keeping ordinary
# code beside it, so the tests link it as they always do), and the programs
# and benchmarks are linked with it: the hot calls between the pass, heat,
# movement and the store's helpers, which live in different files, are
# then inlined too, for about 5% more.
#
# Both trees compile the engine from the same sources with the same flags;
# the profile names each object by its path below its own build tree, so
# the release tree finds the instrumented tree's profile. Any change to the
# engine relinks the trainer, which runs again and rebuilds the release
# engine with the new profile.

# AUTO: on for GCC release builds without sanitizers, so a tree switched to
# Release later gets it too.
set(GROVIX_PGO AUTO CACHE STRING "Optimise the engine with the profile of a training run: AUTO, ON or OFF")
set_property(CACHE GROVIX_PGO PROPERTY STRINGS AUTO ON OFF)
set(GROVIX_PGO_WANTED ${GROVIX_PGO})
if(GROVIX_PGO STREQUAL "AUTO")
  set(GROVIX_PGO_WANTED OFF)
  if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
     AND NOT GROVIX_SANITIZE)
    set(GROVIX_PGO_WANTED ON)
  endif()
endif()
# The release tree configures the instrumented tree with GROVIX_PGO_STAGE
# generate and GROVIX_PGO_DIR, where the training run writes its profile.
if(GROVIX_PGO_STAGE STREQUAL "generate")
  set(GROVIX_PGO_MODE generate)
elseif(GROVIX_PGO_WANTED)
  set(GROVIX_PGO_MODE use)
  set(GROVIX_PGO_DIR ${CMAKE_BINARY_DIR}/profile)
  set(GROVIX_PGO_TREE ${CMAKE_BINARY_DIR}/profile-train)
else()
  set(GROVIX_PGO_MODE off)
endif()

# Profile flags of the `isa` engine library `target`, built from `sources`.
# Each instruction set has its own profile, in its own directory, so the
# training runs of the two can run at once.
function(grovix_profile_engine target isa sources)
  if(NOT GROVIX_PGO_MODE STREQUAL "off")
    target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
  endif()
  if(GROVIX_PGO_MODE STREQUAL "generate")
    # Plain counters: the trainer runs every pass on one band, so no engine
    # code runs on two threads at once. Atomic counters are 64-bit on this
    # 32-bit target, a locked compare-and-swap loop on every branch, and made
    # the instrumented frame six to ten times slower.
    target_compile_options(${target} PRIVATE -fprofile-generate=${GROVIX_PGO_DIR}/${isa}
      -fprofile-prefix-path=${CMAKE_BINARY_DIR} -fprofile-update=single)
  elseif(GROVIX_PGO_MODE STREQUAL "use")
    target_compile_options(${target} PRIVATE -fprofile-use=${GROVIX_PGO_DIR}/${isa}
      -fprofile-prefix-path=${CMAKE_BINARY_DIR} -fprofile-partial-training -Wno-missing-profile)
    # The engines share their sources, and so the stamps of every training
    # run; each waits for all of them.
    set(stamps)
    foreach(each ${GROVIX_ISAS})
      add_dependencies(${target} grovix_profile_${each})
      list(APPEND stamps ${GROVIX_PGO_DIR}/${each}/trained.stamp)
    endforeach()
    set_source_files_properties(${sources} PROPERTIES OBJECT_DEPENDS "${stamps}")
  endif()
endfunction()

# A program or benchmark `target` that links the `isa` engine: it is linked
# with link-time optimisation where the engine was compiled for it. The
# engine's level and instruction set are given again: the link line also
# carries the release level of the other code.
function(grovix_profile_link target isa)
  if(NOT GROVIX_PGO_MODE STREQUAL "off")
    grovix_isa_options(isa_flags ${isa})
    target_link_options(${target} PRIVATE -flto=auto -O2 ${isa_flags})
  endif()
endfunction()

# The instrumented tree's trainer programs; the release tree's training run.
function(grovix_add_profile_steps isas)
  if(GROVIX_PGO_MODE STREQUAL "generate")
    foreach(isa ${isas})
      add_executable(grovix-train-${isa} ${CMAKE_SOURCE_DIR}/tools/profile_train.cpp)
      target_link_libraries(grovix-train-${isa} PRIVATE grovix_engine_${isa})
      target_link_options(grovix-train-${isa} PRIVATE -fprofile-generate)
      grovix_isa_flags(grovix-train-${isa} ${isa})
      grovix_profile_link(grovix-train-${isa} ${isa})
      # The tree builds only the engine and its trainers.
      get_property(front GLOBAL PROPERTY GROVIX_FRONT_${isa})
      foreach(lib ${front} grovix_bson_${isa})
        get_target_property(kind ${lib} TYPE)
        if(NOT kind STREQUAL "INTERFACE_LIBRARY")
          set_target_properties(${lib} PROPERTIES EXCLUDE_FROM_ALL ON)
        endif()
      endforeach()
    endforeach()
  elseif(GROVIX_PGO_MODE STREQUAL "use")
    include(ExternalProject)
    set(trainers)
    foreach(isa ${isas})
      list(APPEND trainers ${GROVIX_PGO_TREE}/grovix-train-${isa})
    endforeach()
    ExternalProject_Add(grovix_profile_tree
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${GROVIX_PGO_TREE}
      CMAKE_ARGS
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
        -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
        -DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}
        -DGROVIX_BUILD_TESTS=OFF
        -DGROVIX_ALL_ISAS=${GROVIX_ALL_ISAS}
        -DGROVIX_ISA=${GROVIX_ISA}
        -DGROVIX_PGO=OFF
        -DGROVIX_PGO_STAGE=generate
        -DGROVIX_PGO_DIR=${GROVIX_PGO_DIR}
      BUILD_ALWAYS ON
      BUILD_BYPRODUCTS ${trainers}
      INSTALL_COMMAND "")
    # A fresh profile each time: the instrumented programs add to an old one.
    # The first trainer alone reports its particle count: they all agree.
    set(report report)
    foreach(isa ${isas})
      set(dir ${GROVIX_PGO_DIR}/${isa})
      add_custom_command(OUTPUT ${dir}/trained.stamp
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${GROVIX_PGO_TREE}/grovix-train-${isa} ${report}
        COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DISA=${isa}
          -P ${CMAKE_SOURCE_DIR}/cmake/ProfileCheck.cmake
        COMMAND ${CMAKE_COMMAND} -E touch ${dir}/trained.stamp
        DEPENDS grovix_profile_tree ${GROVIX_PGO_TREE}/grovix-train-${isa}
        COMMENT "Training run for the profile-guided ${isa} engine"
        VERBATIM)
      add_custom_target(grovix_profile_${isa} DEPENDS ${dir}/trained.stamp)
      set(report)
    endforeach()
  endif()
endfunction()
