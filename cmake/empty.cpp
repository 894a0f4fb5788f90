// Placeholder so an area library with no sources yet still builds.
