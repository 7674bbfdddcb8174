# Writes OUTPUT, the manual as an HTML page: HEADER, README turned into HTML by CMARK, FOOTER.
#   cmake -DCMARK=cmark -DREADME=README.md -DHEADER=... -DFOOTER=... -DOUTPUT=manual.html -P ...
execute_process(COMMAND ${CMARK} --to html ${README} OUTPUT_VARIABLE body
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark could not read ${README}")
endif()
file(READ ${HEADER} header)
file(READ ${FOOTER} footer)
file(WRITE ${OUTPUT} "${header}${body}${footer}")
