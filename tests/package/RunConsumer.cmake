# Installs the built library into a scratch prefix, then builds and runs a small host against it
# once through find_package(golfview) and once through pkg-config.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
# The compiled-in font's notice goes with the library.
foreach(notice LICENSE DejaVu-LICENSE)
  if(NOT EXISTS ${WORK_DIR}/prefix/share/doc/golfview/${notice})
    message(FATAL_ERROR "share/doc/golfview/${notice} is not installed")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package/consumer -B ${WORK_DIR}/build
                        -G Ninja -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the consumer failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the consumer failed")
endif()
execute_process(COMMAND ${WORK_DIR}/build/consumer RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "unloaded")
  message(FATAL_ERROR "the CMake consumer failed: ${out}")
endif()

# pkg-config
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${WORK_DIR}/prefix/lib/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs golfview OUTPUT_VARIABLE flags
                RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know golfview")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND cc ${SOURCE_DIR}/tests/package/consumer/consumer.c ${flags}
                        -Wl,-rpath,${WORK_DIR}/prefix/lib -o ${WORK_DIR}/pc-consumer
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building with pkg-config flags failed")
endif()
execute_process(COMMAND ${WORK_DIR}/pc-consumer RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "unloaded")
  message(FATAL_ERROR "the pkg-config consumer failed: ${out}")
endif()

# The installed program works on its own: its version, and a course it makes and reads back.
execute_process(COMMAND ${WORK_DIR}/prefix/bin/golfview --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^golfview [0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "the installed golfview does not run: ${out}")
endif()
execute_process(COMMAND ${WORK_DIR}/prefix/bin/golfview make-course ${WORK_DIR}/course --holes 2
                        --elevation-points 200 RESULT_VARIABLE rc OUTPUT_QUIET)
execute_process(COMMAND ${WORK_DIR}/prefix/bin/golfview inspect ${WORK_DIR}/course --json
                RESULT_VARIABLE rc2 OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT out MATCHES "\"loaded\": true")
  message(FATAL_ERROR "the installed golfview cannot make and read a course: ${out}")
endif()
