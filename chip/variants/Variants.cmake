# The variants' operation sets, one folder each, every folder listing its sources in a
# fragment (*.cmake).
file(GLOB variant_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/*.cmake)
foreach(fragment ${variant_fragments})
    include(${fragment})
endforeach()
