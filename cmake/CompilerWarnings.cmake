# Warnings and exact arithmetic for the project's own targets.
function(mousesketch_target_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override
    # Products are formed separately and then added: no fused multiply-add,
    # which would move the figure and its pixels on FMA machines.
    -ffp-contract=off)
endfunction()
