// The translation unit that precompiles the shared headers (see
// cmake/JorvBuild.cmake); it has no code of its own.
