# The hook multiplexer of extended displays and their pass-through remote functions.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemHookMultiplexer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemPassThrough.cpp)
