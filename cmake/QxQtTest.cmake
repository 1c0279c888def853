# One Qt Test executable per test_*.cpp file of the calling folder, labelled with the folder name and run on the
# offscreen platform so that no display is needed. Usage: qx_qtest_folder(<label> <libraries to link>...)
function(qx_qtest_folder label)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    set(target ${label}_${name})
    add_executable(${target} ${src})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_link_libraries(${target} PRIVATE ${ARGN} Qt6::Test)
    target_compile_definitions(${target} PRIVATE
      QX_SHARED_DIR="${QX_SHARED_DIR}"
      QX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      QX_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      LABELS ${label}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 120)
  endforeach()
endfunction()
