// The typedstream decoder: the format Messages uses to archive attributed message bodies.
