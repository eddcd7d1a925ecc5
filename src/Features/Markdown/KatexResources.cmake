# KaTeX from Debian's libjs-katex, placed in the resources under :/KaTeX/.
# The style sheet is rewritten to take only the woff2 fonts, from the page
# scheme: pages have no base URL, so relative font paths would never load.
function(zorvath_add_katex_resources target)
    set(katex_dir "/usr/share/javascript/katex")
    file(READ "${katex_dir}/katex.min.css" css)
    string(REGEX REPLACE ",url\\(fonts/[^)]*\\.(woff|ttf)\\) format\\('(woff|truetype)'\\)" "" css "${css}")
    string(REPLACE "url(fonts/" "url(qvxmarkdown://katex/fonts/" css "${css}")
    set(generated "${CMAKE_CURRENT_BINARY_DIR}/katex/katex-inline.css")
    file(CONFIGURE OUTPUT "${generated}" CONTENT "${css}" @ONLY)

    set_source_files_properties("${katex_dir}/katex.min.js" PROPERTIES QT_RESOURCE_ALIAS "katex.min.js")
    set_source_files_properties("${katex_dir}/contrib/auto-render.js" PROPERTIES QT_RESOURCE_ALIAS "auto-render.min.js")
    set_source_files_properties("${generated}" PROPERTIES QT_RESOURCE_ALIAS "katex-inline.css")
    qt_add_resources(${target} zorvath_katex PREFIX "/KaTeX"
        FILES "${katex_dir}/katex.min.js" "${katex_dir}/contrib/auto-render.js" "${generated}")

    file(GLOB fonts "${katex_dir}/fonts/*.woff2")
    foreach(font IN LISTS fonts)
        get_filename_component(font_name "${font}" NAME)
        set_source_files_properties("${font}" PROPERTIES QT_RESOURCE_ALIAS "${font_name}")
    endforeach()
    qt_add_resources(${target} zorvath_katex_fonts PREFIX "/KaTeX/fonts" FILES ${fonts})
endfunction()
