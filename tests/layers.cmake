# The folders of launcher/ (and tools/) include only their own folder and the
# folders below them that launcher/layers.txt lets them use; the second test
# shows that the check fails, naming file, line and folders, on planted faults.
add_test(NAME layer_order COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check_layers.sh ${PROJECT_SOURCE_DIR})
add_test(NAME layer_order_fails_on_planted_faults
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check_layers_test.sh ${CMAKE_CURRENT_LIST_DIR}/check_layers.sh ${PROJECT_SOURCE_DIR})
