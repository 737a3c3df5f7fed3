divedu_add_test(param_stream_test WHITEBOX SOURCES command/ParamStreamTest.cpp)
divedu_add_test(error_record_test WHITEBOX SOURCES command/ErrorRecordTest.cpp)
divedu_add_test(dispatcher_test WHITEBOX SOURCES command/DispatcherTest.cpp)
divedu_add_test(record_bases_test WHITEBOX SOURCES command/RecordBasesTest.cpp)
divedu_add_test(command_race_test WHITEBOX SOURCES command/CommandRaceTest.cpp)
divedu_add_test(out_of_memory_test WHITEBOX
    SOURCES command/OutOfMemoryTest.cpp support/AllocationFailures.cpp)
