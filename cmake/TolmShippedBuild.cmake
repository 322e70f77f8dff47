# The build type and flags the shipped programs are built with, loaded before the project with `cmake -C` by
# scripts/package and scripts/bench-start, so that the start benchmark measures the program as it is
# packaged. It overrides what a build folder had cached.
set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
# The loader reads the whole relocation table at start, and it stays resident: packed, the relative
# relocations take 3 KB instead of 140 KB.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Wl,-z,pack-relative-relocs" CACHE STRING "" FORCE)
