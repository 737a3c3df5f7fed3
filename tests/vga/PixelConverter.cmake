# The pixel-format converter against its reference model, on the portable loops and the loops
# of every instruction-set level this computer has; the choice of the level.
divedu_add_test(pixel_converter_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PixelConverterTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PixelReference.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ConvertLevelTest.cpp
    WHITEBOX)
