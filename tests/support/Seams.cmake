# Test seams for what Wine does not have (import patches, a scripted display driver, a DirectDraw
# interposer), shared by every test executable through test_support.
add_library(test_seams STATIC
    ${CMAKE_CURRENT_LIST_DIR}/DDrawInterposer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HiddenModule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImportPatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlappingClipper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptedDisplayDriver.cpp)
target_include_directories(test_seams PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(test_seams PUBLIC gdi32 user32 dxguid)
target_link_libraries(test_support INTERFACE test_seams)
