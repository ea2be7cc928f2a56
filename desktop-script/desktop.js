// Desktop adaptation script: injected into every main-frame document.
