# The stand-in core's buffers, physical map and hooks, and its simulated PCI bus.
divedu_add_test(standin_buffers_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StandinBuffersTest.cpp
    LIBS qor_app)
divedu_add_test(standin_pci_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StandinPciTest.cpp
    LIBS qor_app)
