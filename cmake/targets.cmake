# gh_targets_below(<dir> <variable>): every target of the folder <dir> and
# of the folders below it, in <variable>; for settings given to every target
# of a kind once all folders are added.
function(gh_targets_below dir variable)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    gh_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${variable} ${targets} PARENT_SCOPE)
endfunction()
