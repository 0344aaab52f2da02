# The Debian :i386 packages the 32-bit build links against.
set(GROVIX_LIBDIR /usr/lib/i386-linux-gnu)

function(grovix_find_lib var name)
  find_library(${var} NAMES ${name} PATHS ${GROVIX_LIBDIR} NO_DEFAULT_PATH REQUIRED)
endfunction()

grovix_find_lib(GROVIX_SDL_LIB SDL)
grovix_find_lib(GROVIX_LUA_LIB lua5.1)
grovix_find_lib(GROVIX_FFTWF_LIB fftw3f)
grovix_find_lib(GROVIX_BZ2_LIB bz2)
grovix_find_lib(GROVIX_CJSON_LIB cjson)
# The clipboard talks to the X11 display of the SDL window directly.
grovix_find_lib(GROVIX_X11_LIB X11)
grovix_find_lib(GROVIX_GTEST_LIB libgtest.a)
grovix_find_lib(GROVIX_GMOCK_LIB libgmock.a)
find_library(GROVIX_BENCHMARK_LIB NAMES libbenchmark.a benchmark PATHS ${GROVIX_LIBDIR} NO_DEFAULT_PATH)

set(GROVIX_SDL_INCLUDE /usr/include/SDL)
set(GROVIX_LUA_INCLUDE /usr/include/lua5.1)
find_package(Threads REQUIRED)
