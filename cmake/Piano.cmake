# Puts the piano recordings, which scripts/setup fetches, beside the programs, the tests and the benchmarks.

set(CORVANE_PIANO_DIR "${PROJECT_SOURCE_DIR}/.cache/sounds/Salamander")

if(NOT EXISTS "${CORVANE_PIANO_DIR}")
    message(FATAL_ERROR "The piano recordings are missing: run scripts/setup.")
endif()

foreach(folder bin tests bench)
    file(COPY "${CORVANE_PIANO_DIR}" DESTINATION "${PROJECT_BINARY_DIR}/${folder}/sounds")
endforeach()

install(DIRECTORY "${CORVANE_PIANO_DIR}" DESTINATION bin/sounds)
install(FILES "${PROJECT_SOURCE_DIR}/resources/PianoCredit.txt" DESTINATION bin/sounds/Salamander RENAME CREDIT.txt)
