// The resource library of the interface translations: the combined .qm files
// are compiled into it by qt_add_resources (see CMakeLists.txt); this unit
// gives the library an object of its own.
namespace ozra::resources {
extern const int kTranslationResourcesPresent = 1;
}  // namespace ozra::resources
