# Cross-builds for 64-bit ARM Linux, a phone's processor, with Debian's g++-aarch64-linux-gnu
# against Debian's arm64 packages unpacked into a sysroot (./golf build mobile-arm64 fetches it
# into build/sysroot-arm64; GOLFVIEW_SYSROOT, as a cache or environment variable, names another).
#
# The compiler keeps its own C and C++ runtime (/usr/aarch64-linux-gnu, whose headers it searches
# whatever --sysroot says); every other header and library comes from the sysroot. Programs run
# under qemu-aarch64 with the sysroot as their root, so the tests and their discovery run the
# arm64 binaries, on the sysroot's Mesa (llvmpipe) for OpenGL ES.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT GOLFVIEW_SYSROOT)
  if(DEFINED ENV{GOLFVIEW_SYSROOT})
    set(GOLFVIEW_SYSROOT $ENV{GOLFVIEW_SYSROOT})
  else()
    set(GOLFVIEW_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../build/sysroot-arm64)
  endif()
endif()
get_filename_component(GOLFVIEW_SYSROOT ${GOLFVIEW_SYSROOT} ABSOLUTE)
set(GOLFVIEW_SYSROOT ${GOLFVIEW_SYSROOT} CACHE PATH "The arm64 sysroot: Debian's arm64 packages, unpacked")
# try_compile projects read this file again, without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GOLFVIEW_SYSROOT)
set(_multiarch ${GOLFVIEW_SYSROOT}/usr/lib/aarch64-linux-gnu)
if(NOT EXISTS ${_multiarch}/pkgconfig/egl.pc)
  message(FATAL_ERROR "No arm64 sysroot at ${GOLFVIEW_SYSROOT}: ./golf build mobile-arm64 fetches it")
endif()

set(CMAKE_SYSROOT ${GOLFVIEW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The sysroot's headers where a native build has /usr/include: after the compiler's own, so that
# the C++ headers' #include_next still reaches the C library's. pkg-config leaves /usr/include out
# of its flags as a system folder, so nothing else would name them. -Wno-psabi: GCC's note that
# pair<double, double> is passed as GCC 10 changed it on arm64; nothing here mixes older objects.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_INIT
      "-idirafter ${GOLFVIEW_SYSROOT}/usr/include/aarch64-linux-gnu -idirafter ${GOLFVIEW_SYSROOT}/usr/include -Wno-psabi")
endforeach()
# The libraries' own dependencies (libEGL's libGLdispatch, ...) are found in the sysroot at link time.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT
      "-Wl,-rpath-link,${_multiarch} -Wl,-rpath-link,${GOLFVIEW_SYSROOT}/lib/aarch64-linux-gnu")
endforeach()

# pkg-config reads the sysroot's .pc files alone and prefixes their paths with it.
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${GOLFVIEW_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR} "${_multiarch}/pkgconfig:${GOLFVIEW_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(GOLFVIEW_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static
             DOC "qemu's user-mode emulator for arm64 (Debian's qemu-user)")
if(NOT GOLFVIEW_QEMU_AARCH64)
  message(FATAL_ERROR "qemu-aarch64 is missing: install qemu-user (or qemu-user-static)")
endif()
# Mesa's EGL vendor file and its drivers from the sysroot, named outright rather than left to
# qemu's redirection of the paths Mesa was built with.
set(CMAKE_CROSSCOMPILING_EMULATOR ${GOLFVIEW_QEMU_AARCH64} -L ${GOLFVIEW_SYSROOT}
    -E LIBGL_DRIVERS_PATH=${_multiarch}/dri
    -E __EGL_VENDOR_LIBRARY_DIRS=${GOLFVIEW_SYSROOT}/usr/share/glvnd/egl_vendor.d)
