# One process does the work of eight computers here, in real time.
set_tests_properties(meeting.WholeMeeting.EightHearEachOtherAndTheNinthWaitsForAPlace PROPERTIES RUN_SERIAL ON)
