# Run by the build (cmake -P): splits the generated QML type registration into PARTS units of about equal size,
# so none compiles past the per-step budget. The first part keeps the registration function, which calls the
# other parts' functions in order in the middle; the types register in the generated order.
# Expects: INPUT, OUTPUT_PREFIX (writes <prefix>_0.cpp … <prefix>_<PARTS - 1>.cpp), PARTS.
file(READ "${INPUT}" text)

string(FIND "${text}" "#if !defined(QT_STATIC)" includes_end)
string(FIND "${text}" "Q_QMLTYPE_EXPORT void qml_register_types_" function_start)
string(FIND "${text}" "{\n" body_start)
string(FIND "${text}" "    qmlRegisterModule(" body_end)
if(includes_end EQUAL -1 OR function_start EQUAL -1 OR body_start EQUAL -1 OR body_end EQUAL -1
   OR body_end LESS body_start OR NOT PARTS GREATER 0)
  message(FATAL_ERROR "The QML type registration in ${INPUT} has a form this build does not know")
endif()
math(EXPR body_start "${body_start} + 2")

# One statement a line: the body's lines are dealt out in order, as evenly as they go. Their semicolons are
# set aside while the lines are a CMake list.
math(EXPR length "${body_end} - ${body_start}")
string(SUBSTRING "${text}" ${body_start} ${length} body)
string(REPLACE ";" "@semicolon@" body "${body}")
string(REGEX MATCHALL "[^\n]*\n" lines "${body}")
list(LENGTH lines line_count)

string(SUBSTRING "${text}" 0 ${includes_end} includes)
string(SUBSTRING "${text}" 0 ${function_start} head)
math(EXPR length "${body_start} - ${function_start}")
string(SUBSTRING "${text}" ${function_start} ${length} function_opening)
string(SUBSTRING "${text}" ${body_end} -1 tail)

set(declarations "")
set(calls "")
set(first_slice "")
set(line 0)
math(EXPR last_part "${PARTS} - 1")
foreach(part RANGE ${last_part})
  math(EXPR slice_end "(${line_count} * (${part} + 1)) / ${PARTS}")
  set(slice "")
  while(line LESS slice_end)
    list(GET lines ${line} statement)
    string(REPLACE "@semicolon@" ";" statement "${statement}")
    string(APPEND slice "${statement}")
    math(EXPR line "${line} + 1")
  endwhile()
  if(part EQUAL 0)
    set(first_slice "${slice}")
    continue()
  endif()
  set(function "quorvel_qml_register_types_part_${part}")
  string(APPEND declarations "void ${function}();\n")
  string(APPEND calls "    ${function}();\n")
  file(WRITE "${OUTPUT_PREFIX}_${part}.cpp" "${includes}void ${function}()\n{\n${slice}}\n")
endforeach()
file(WRITE "${OUTPUT_PREFIX}_0.cpp" "${head}${declarations}\n${function_opening}${first_slice}${calls}${tail}")
