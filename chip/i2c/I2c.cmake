# The lines of the eight I2C buses and the bit-banged I2C engine.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/I2cEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/I2cLines.cpp)
