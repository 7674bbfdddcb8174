# Writes OUTPUT, a manual as an HTML page: HEADER, the Markdown SOURCE turned into HTML by CMARK,
# FOOTER, with GitHub's tables. Pictures that the source takes from the folder above it lie
# beside the page.
#   cmake -DCMARK=cmark-gfm -DSOURCE=ja.md -DHEADER=... -DFOOTER=... -DOUTPUT=manual.ja.html -P ...
execute_process(COMMAND ${CMARK} --extension table --to html ${SOURCE} OUTPUT_VARIABLE body
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark could not read ${SOURCE}")
endif()
string(REPLACE "src=\"../" "src=\"" body "${body}")
file(READ ${HEADER} header)
file(READ ${FOOTER} footer)
file(WRITE ${OUTPUT} "${header}${body}${footer}")
