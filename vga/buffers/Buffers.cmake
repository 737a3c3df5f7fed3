# The buffers of a system: their records, allocation, items and core buffers; the video-memory
# map and its heaps.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BufferBytes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LinearHeap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaBufferAlloc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaBufferDib.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaBufferHeap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaBufferItems.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaBufferRecord.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaBufferSurfaces.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VideoMemoryMap.cpp)
