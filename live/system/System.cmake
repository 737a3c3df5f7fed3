# The members of the system object that the live display engine adds: the library link, the
# image-module links, the sync events, the live-grab state, the reads of the core's items and
# the bounded tries of locks.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CoreValues.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageModuleLinks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibrarySystemLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LockTries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SyncEventPair.cpp)
