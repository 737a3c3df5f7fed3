# The DirectDraw blitter of the shown image's copies.
target_sources(divedu_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/DdBlitter.cpp)
