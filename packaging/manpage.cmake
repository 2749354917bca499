# Writes OUTPUT, the man page of PROGRAM, with help2man from its --help and --version texts.
# A program that answers --help with nothing still gets a page with its name and DESCRIPTION,
# and the build says so. A window program must not open a window here, and none may hang the build.
get_filename_component(name ${PROGRAM} NAME)
file(MAKE_DIRECTORY ${WORK})
# help2man names the page after the program it runs: a wrapper of the same name bounds the run.
file(WRITE ${WORK}/${name} "#!/bin/sh\nQT_QPA_PLATFORM=offscreen exec timeout 20 \"${PROGRAM}\" \"$@\" < /dev/null\n")
file(CHMOD ${WORK}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${HELP2MAN} --no-info --section=1 --source=Ky "--name=${DESCRIPTION}"
                        --output=${OUTPUT} ${WORK}/${name}
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(WARNING "${name} --help gave no text (${error}): its man page has only its name")
  string(TOUPPER ${name} title)
  string(REPLACE "-" "\\-" roff_name ${name})
  file(WRITE ${OUTPUT} ".TH ${title} 1 \"\" \"Ky\" \"User Commands\"\n.SH NAME\n${roff_name} \\- ${DESCRIPTION}\n"
                       ".SH DESCRIPTION\n.B ${roff_name}\nis a program of the Ky suite; see its README.\n")
endif()
