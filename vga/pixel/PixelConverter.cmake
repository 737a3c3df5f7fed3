# The pixel-format converter: rules and addressing, the choice of the instruction-set level,
# portable row loops and one file of row loops per level.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ConvertLevel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelConverter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelRowKernels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelRowKernelsSse2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelRowKernelsSsse3.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelRowKernelsAvx2.cpp)
