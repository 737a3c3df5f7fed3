# The board-output functions: the interface the displays reach them through, the functions
# over the board table, and the table's output controls and inquiries.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BoardOutputFunctions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DualScreenOutputItems.cpp)
