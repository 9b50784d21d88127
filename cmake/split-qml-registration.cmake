# Run by the build (cmake -P): splits the generated QML type registration into two units of about equal size,
# so neither compiles past the per-step budget. FIRST keeps the registration function, which calls the second
# half, defined in SECOND, in the middle; the types register in the generated order.
# Expects: INPUT, FIRST, SECOND.
file(READ "${INPUT}" text)

string(FIND "${text}" "#if !defined(QT_STATIC)" includes_end)
string(FIND "${text}" "Q_QMLTYPE_EXPORT void qml_register_types_" function_start)
string(FIND "${text}" "{\n" body_start)
string(FIND "${text}" "    qmlRegisterModule(" body_end)
if(includes_end EQUAL -1 OR function_start EQUAL -1 OR body_start EQUAL -1 OR body_end EQUAL -1
   OR body_end LESS body_start)
  message(FATAL_ERROR "The QML type registration in ${INPUT} has a form this build does not know")
endif()
math(EXPR body_start "${body_start} + 2")

# The split falls at the start of the first line past the middle of the body.
math(EXPR middle "(${body_start} + ${body_end}) / 2")
string(SUBSTRING "${text}" ${middle} -1 after_middle)
string(FIND "${after_middle}" "\n" line_end)
math(EXPR split "${middle} + ${line_end} + 1")
if(split GREATER body_end)
  set(split ${body_end})
endif()

string(SUBSTRING "${text}" 0 ${includes_end} includes)
math(EXPR length "${function_start}")
string(SUBSTRING "${text}" 0 ${length} head)
math(EXPR length "${split} - ${function_start}")
string(SUBSTRING "${text}" ${function_start} ${length} first_half)
math(EXPR length "${body_end} - ${split}")
string(SUBSTRING "${text}" ${split} ${length} second_half)
string(SUBSTRING "${text}" ${body_end} -1 tail)

set(second_function "quorvel_qml_register_types_second_half")
file(WRITE "${FIRST}" "${head}void ${second_function}();\n\n${first_half}    ${second_function}();\n${tail}")
file(WRITE "${SECOND}" "${includes}void ${second_function}()\n{\n${second_half}}\n")
