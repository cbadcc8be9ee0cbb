| The state bench's sound-map scene: the display bench's scene with a sound
| map of 65,535 groups playing behind it (see video_scene.s).
    .equ SOUND_MAP_SCENE, 1
    .include "video_scene.s"
