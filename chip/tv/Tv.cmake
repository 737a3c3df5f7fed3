# Register access of both TV encoders.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EncoderFields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EncoderRegs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExtEncoderAccess.cpp)
