#!/bin/sh
# Draws the 16x16 command pictures of the frame with ImageMagick.
set -e
cd "$(dirname "$0")"
c() { convert -size 16x16 xc:none "$@"; }
page='-fill #FFFFFF -stroke #5A6E8C -draw "polygon 3,1 10,1 13,4 13,15 3,15"'
c -fill white -stroke '#5A6E8C' -draw 'polygon 3,1 10,1 13,4 13,14 3,14' -fill '#C8D6EA' -draw 'polygon 10,1 10,4 13,4' -stroke '#E0A000' -fill '#FFD040' -draw 'circle 12,12 15,12' FileNewFile.png
c -fill '#F2C94C' -stroke '#A07A10' -draw 'polygon 1,4 6,4 7,5 14,5 14,14 1,14' -fill '#FBE29A' -draw 'polygon 3,8 15,8 13,14 1,14' FileOpenFile.png
c -fill '#3E64A8' -stroke '#23407A' -draw 'rectangle 1,1 14,14' -fill white -stroke none -draw 'rectangle 4,2 11,7' -fill '#C0C8D8' -draw 'rectangle 5,10 10,14' FileSave.png
c -fill '#6E8CC8' -stroke '#23407A' -draw 'rectangle 4,0 15,11' -fill '#3E64A8' -draw 'rectangle 0,4 11,15' -fill white -stroke none -draw 'rectangle 3,5 8,9' FileSaveAll.png
c -stroke '#404040' -strokewidth 1.4 -fill none -draw 'line 4,1 11,11' -draw 'line 11,1 4,11' -stroke '#C03030' -draw 'circle 4,13 6,13' -draw 'circle 11,13 13,13' EditCut.png
c -fill white -stroke '#5A6E8C' -draw 'rectangle 1,1 9,11' -draw 'rectangle 6,4 14,14' EditCopy.png
c -fill '#B08040' -stroke '#70501A' -draw 'rectangle 2,2 13,15' -fill white -stroke '#5A6E8C' -draw 'rectangle 5,5 14,15' -fill '#C0C0C0' -stroke '#606060' -draw 'rectangle 5,0 10,3' EditPaste.png
c -stroke '#2E6FC0' -strokewidth 2 -fill none -draw 'arc 3,4 14,14 180,360' -fill '#2E6FC0' -stroke none -draw 'polygon 0,9 6,9 3,13' EditUndo.png
c -stroke '#2E6FC0' -strokewidth 2 -fill none -draw 'arc 1,4 12,14 180,360' -fill '#2E6FC0' -stroke none -draw 'polygon 9,9 15,9 12,13' EditRedo.png
c -stroke '#404040' -strokewidth 1.5 -fill '#D8ECFF' -draw 'circle 6,6 10,6' -strokewidth 2.5 -draw 'line 9,9 14,14' EditFind.png
c -fill white -stroke '#5A6E8C' -draw 'rectangle 1,1 11,14' -stroke '#404040' -strokewidth 1.5 -fill '#D8ECFF' -draw 'circle 9,8 12,8' -strokewidth 2 -draw 'line 11,10 15,14' ToolFindInFiles.png
c -fill '#D08030' -stroke '#804010' -draw 'rectangle 1,9 7,14' -draw 'rectangle 8,9 14,14' -draw 'rectangle 4,3 10,8' BuildBuildProject.png
c -fill white -stroke '#5A6E8C' -draw 'polygon 2,1 9,1 12,4 12,14 2,14' -fill '#30A040' -stroke '#20702A' -draw 'polygon 8,7 15,11 8,15' BuildCompile.png
c -fill '#D03030' -stroke '#802020' -draw 'circle 8,8 14,8' -stroke white -strokewidth 2 -draw 'line 5,5 11,11' -draw 'line 11,5 5,11' BuildCancelBuild.png
c -fill '#30B040' -stroke '#1E7A2A' -draw 'polygon 3,1 14,8 3,15' Debug.Go.png
c -fill '#2E6FC0' -stroke '#1E4A80' -draw 'rectangle 3,2 6,14' -draw 'rectangle 9,2 12,14' Debug.Break.png
c -fill '#D03030' -stroke '#802020' -draw 'rectangle 2,2 13,13' Debug.Stop.png
c -fill '#404040' -stroke none -draw 'circle 8,13 10,13' -stroke '#2E6FC0' -strokewidth 2 -fill none -draw 'line 8,1 8,8' -fill '#2E6FC0' -stroke none -draw 'polygon 4,7 12,7 8,11' Debug.StepInto.png
c -fill '#404040' -stroke none -draw 'circle 8,13 10,13' -stroke '#2E6FC0' -strokewidth 2 -fill none -draw 'arc 2,2 14,14 180,360' -fill '#2E6FC0' -stroke none -draw 'polygon 10,7 15,7 13,11' Debug.StepOver.png
c -fill '#404040' -stroke none -draw 'circle 8,13 10,13' -stroke '#2E6FC0' -strokewidth 2 -fill none -draw 'line 8,10 8,4' -fill '#2E6FC0' -stroke none -draw 'polygon 4,5 12,5 8,1' Debug.StepOut.png
