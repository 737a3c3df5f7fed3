# The pixel-format converter against its reference model, on the portable and the SSE2 loops.
divedu_add_test(pixel_converter_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PixelConverterTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PixelReference.cpp
    WHITEBOX)
