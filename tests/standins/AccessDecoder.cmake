# The stand-in core's decoder of trapped register accesses, on byte sequences.
divedu_add_test(access_decoder_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AccessDecoderTest.cpp
    LIBS qor_access_decoder)
