# Run at every build: writes the commit into OUTPUT, touching the file only when the commit has changed.

execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse HEAD
    OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)

if(NOT revision MATCHES "^[0-9a-f]+$")
    string(REPEAT 0 40 revision)
endif()

file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "#define CORVANE_SOURCE_REVISION \"${revision}\"\n")
