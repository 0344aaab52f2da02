# cmake -DDIR=<profile dir> -DISA=<sse or sse2> -P ProfileCheck.cmake
# Fails the build when the training run left no profile of the particle
# pass: the release engine would then be built without one, silently,
# since missing profiles are not warned about (untrained files are normal).
file(GLOB found "${DIR}/*grovix_engine_${ISA}.dir#sim#particle_pass.cpp.gcda")
if(NOT found)
  message(FATAL_ERROR "The training run wrote no profile of the ${ISA} engine to ${DIR}")
endif()
