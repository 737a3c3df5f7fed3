# The DIB maker and the palette updates of the shown image.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DibSection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShownImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowLut.cpp)
