# Translations, as gettext projects keep them: the program's texts are
# gathered into a template, and each language's catalog is compiled into a
# locale folder as <language>/LC_MESSAGES/velmora.mo, where the toolkit finds
# it and the preferences offer the language.
find_program(VELMORA_XGETTEXT xgettext REQUIRED)
find_program(VELMORA_MSGFMT msgfmt REQUIRED)
find_program(VELMORA_MSGMERGE msgmerge REQUIRED)

# Compiles the catalog po_file (named <language>.po) into
# locale_folder/<language>/LC_MESSAGES/velmora.mo as part of target.
function(velmora_compile_catalog target po_file locale_folder)
  get_filename_component(language ${po_file} NAME_WE)
  set(folder ${locale_folder}/${language}/LC_MESSAGES)
  set(catalog ${folder}/velmora.mo)
  add_custom_command(OUTPUT ${catalog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${VELMORA_MSGFMT} --check -o ${catalog} ${po_file}
    DEPENDS ${po_file}
    COMMENT "Compiling the ${language} catalog"
    VERBATIM)
  target_sources(${target} PRIVATE ${catalog})
endfunction()
