# The native flavour of the package, loaded by mousesketchConfig.cmake: the
# framework's and the recorder's dependencies, found here so that a sketch's
# project asks for nothing else, and the targets mousesketch::framework (with
# its two backends, mousesketch::framework_glut and mousesketch::recorder).
include(CMakeFindDependencyMacro)
set(_mousesketch_module_path "${CMAKE_MODULE_PATH}")
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")  # FindFreeImage.cmake, FindOSMesa.cmake
find_dependency(OpenGL COMPONENTS OpenGL GLX)
find_dependency(GLUT)
find_dependency(Poco COMPONENTS Foundation)
find_dependency(FreeImage)
find_dependency(Freetype)
find_dependency(Threads)
find_dependency(PNG)     # the recorder's frame PNGs
find_dependency(OSMesa)  # and its off-screen frames
set(CMAKE_MODULE_PATH "${_mousesketch_module_path}")
unset(_mousesketch_module_path)

include("${CMAKE_CURRENT_LIST_DIR}/mousesketchTargets.cmake")
