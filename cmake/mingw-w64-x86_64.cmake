# Cross-compiling the suite for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix). The programs link statically, so that each
# .exe needs nothing beside it; the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread inside every .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest starts the Windows programs through Wine, without address space
# randomisation (setarch -R, inherited by every program they start): Debian's
# Wine 8.0 has no preloader, so its loader (wine64, not position independent,
# at 0x7d000000) gets the kernel's brk heap anywhere in the 1 GB above it, and
# now and then on the addresses that Wine must map for Windows (the shared
# user data at 0x7ffe0000): the program then ends before it runs ("failed to
# map the shared user data: c0000018"). See tools/wine-env.
find_program(ZEDUL_WINE NAMES wine wine64 wine-stable)
find_program(ZEDUL_SETARCH NAMES setarch)
if(ZEDUL_WINE AND ZEDUL_SETARCH)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEDUL_SETARCH} ${CMAKE_HOST_SYSTEM_PROCESSOR} -R ${ZEDUL_WINE})
elseif(ZEDUL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEDUL_WINE})
endif()
