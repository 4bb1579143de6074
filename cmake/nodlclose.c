/* Preloaded after the sanitizer runtime in the sanitizer build's test run: libraries that
 * SDL and Mesa unload at quit stay mapped, so LeakSanitizer can still name the code that
 * allocated what they leave behind. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
