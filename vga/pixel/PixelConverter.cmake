# The pixel-format converter: rules and addressing, portable row loops, SSE2 row loops.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PixelConverter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelRowKernels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelRowKernelsSse2.cpp)
